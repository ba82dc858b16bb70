#pragma once
// CPaintDC: the paint device context of a WM_PAINT handler, BeginPaint at
// construction and EndPaint at destruction.

#include <windows.h>

#include "framework/wnd.h"

namespace vorn {

class CPaintDC {
 public:
  explicit CPaintDC(CWnd& wnd) : hwnd_(wnd.m_hWnd), dc_(::BeginPaint(hwnd_, &paint_)) {}
  ~CPaintDC() { ::EndPaint(hwnd_, &paint_); }
  CPaintDC(const CPaintDC&) = delete;
  CPaintDC& operator=(const CPaintDC&) = delete;

  HDC GetSafeHdc() const { return dc_; }
  const PAINTSTRUCT& PaintStruct() const { return paint_; }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(dc_, x, y, icon); }

 private:
  HWND hwnd_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

}  // namespace vorn
