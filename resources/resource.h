#pragma once
// Resource identifiers of VORNConfig.exe. Shared by the resource script and C++.

// Dialogs, strings, images.
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_VORNCONFIG_DIALOG 102
#define IDD_LOG_CONFIG 137
#define IDD_PS_CONFIG 138
#define IDB_STRIP 139
#define IDR_MAINFRAME 141

// The About item of the main dialog's system menu.
#define IDM_ABOUTBOX 0x0010

// Main dialog (102).
#define IDC_SAVE 1000
#define IDC_VENDOR 1001
#define IDC_NAME 1002
#define IDC_PROTOCOLS_SUPPORTED 1003
#define IDC_CONFIG_APPLICATION 1004
#define IDC_API_VERSIONS 1005
#define IDC_TIMESTAMP_RESOLUTION 1006
#define IDC_PORT_NUM 1007
#define IDC_CANCEL_BUTTON 1008
#define IDC_RP1210_VERSION 1010
#define IDC_PRODUCT_VERSION 1011
#define IDC_LOGGING_ON 1012
#define IDC_LOG_CONFIGURATION 1013
#define IDC_PIN_SWITCHING 1014
#define IDC_DETECT 1023
#define IDC_DEVICE_LIST 1024
#define IDC_ACTIVITY 1025

// Logging configuration (137).
#define IDC_LOG_ERROR 1013
#define IDC_LOG_TRACE 1014
#define IDC_LOG_DATA 1015
#define IDC_LOG_APPEND 1016
#define IDC_LOG_OVERWRITE 1017

// Pin switching configuration (138).
#define IDC_PINS_6_14 1017
#define IDC_PINS_3_11 1018
#define IDC_PINS_12_13 1019
#define IDC_PINS_1_9 1020
#define IDC_SWCAN_PIN_1 1021
#define IDC_SWCAN_LABEL 1022

// About box (100).
#define IDC_ABOUT_TEXT 1018

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
