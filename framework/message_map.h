#pragma once
// Message maps: static tables that bind a window message (and, for WM_COMMAND,
// a control id and notification code) to a member handler. A class's table
// chains to its base's table; the first matching entry wins.

#include <windows.h>

namespace vorn {

class CWnd;

// Calls the handler with the message's arguments; stores what the dialog
// procedure must return for messages that have a result (WM_QUERYDRAGICON).
using MessageThunk = void (*)(CWnd& target, WPARAM wParam, LPARAM lParam, LRESULT& result);

struct MessageMapEntry {
  UINT message;
  UINT controlId;         // WM_COMMAND only
  UINT notificationCode;  // WM_COMMAND only
  MessageThunk invoke;    // nullptr ends the table
};

struct MessageMap {
  const MessageMap* (*base)();  // nullptr at the root
  const MessageMapEntry* entries;
};

// One thunk per handler shape. `Handler` may be a member of a base of `T`.
// void Handler(): button clicks and WM_PAINT.
template <class T, auto Handler>
void InvokeNoArguments(CWnd& target, WPARAM, LPARAM, LRESULT&) {
  (static_cast<T&>(target).*Handler)();
}
template <class T, auto Handler>
void InvokeSysCommand(CWnd& target, WPARAM wParam, LPARAM lParam, LRESULT&) {
  (static_cast<T&>(target).*Handler)(static_cast<UINT>(wParam), lParam);
}
template <class T, auto Handler>
void InvokeQueryDragIcon(CWnd& target, WPARAM, LPARAM, LRESULT& result) {
  HCURSOR icon = (static_cast<T&>(target).*Handler)();
  result = reinterpret_cast<LRESULT>(icon);
}
template <class T, auto Handler>
void InvokeMessage(CWnd& target, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = (static_cast<T&>(target).*Handler)(wParam, lParam);
}
template <class T, auto Handler>
void InvokeTimer(CWnd& target, WPARAM wParam, LPARAM, LRESULT&) {
  (static_cast<T&>(target).*Handler)(static_cast<UINT_PTR>(wParam));
}

}  // namespace vorn

// In the class declaration.
#define DECLARE_MESSAGE_MAP()                           \
 protected:                                             \
  static const ::vorn::MessageMap* GetThisMessageMap(); \
  const ::vorn::MessageMap* GetMessageMap() const override;

// In the class's source file:
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//     ON_BN_CLICKED(1000, &CMyDlg::OnSave)
//     ON_WM_TIMER()
//   END_MESSAGE_MAP()
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                              \
  const ::vorn::MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const ::vorn::MessageMap* theClass::GetThisMessageMap() {                                 \
    using ThisClass [[maybe_unused]] = theClass;                                            \
    using TheBaseClass = baseClass;                                                         \
    static const ::vorn::MessageMapEntry entries[] = {
#define END_MESSAGE_MAP()                                                         \
  { 0, 0, 0, nullptr }                                                            \
  }                                                                               \
  ;                                                                               \
  static const ::vorn::MessageMap map{&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                                    \
  }

#define ON_BN_CLICKED(id, memberFxn) \
  {WM_COMMAND, static_cast<UINT>(id), BN_CLICKED, &::vorn::InvokeNoArguments<ThisClass, memberFxn>},
#define ON_WM_SYSCOMMAND() {WM_SYSCOMMAND, 0, 0, &::vorn::InvokeSysCommand<ThisClass, &ThisClass::OnSysCommand>},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, &::vorn::InvokeNoArguments<ThisClass, &ThisClass::OnPaint>},
#define ON_WM_QUERYDRAGICON() \
  {WM_QUERYDRAGICON, 0, 0, &::vorn::InvokeQueryDragIcon<ThisClass, &ThisClass::OnQueryDragIcon>},
// A message of the program's own (WM_APP and up): LRESULT Handler(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) {static_cast<UINT>(message), 0, 0, &::vorn::InvokeMessage<ThisClass, memberFxn>},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, &::vorn::InvokeTimer<ThisClass, &ThisClass::OnTimer>},
