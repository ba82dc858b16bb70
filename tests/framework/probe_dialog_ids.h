#pragma once
// The framework tests' own dialog.
#define IDD_PROBE 500
#define IDC_PROBE_TEXT 501
#define IDC_PROBE_NUMBER 502
#define IDC_PROBE_PRESS 503
