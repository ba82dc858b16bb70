/*
 * Connects once, in the constructor, to the Windows Firewall policy and keeps its rule collection;
 * adding and removing then work on that collection. When connecting fails the collection stays
 * null, and both calls return the stored failure. Strings cross into COM as owned BSTRs, and
 * HRESULTs pass back as they are, except that removing a missing rule counts as done. COM is
 * started on the constructing thread, so the object must be destroyed on that same thread.
 */
#include "installer/firewall_rules_win32.h"

#include <windows.h>

#include <initguid.h>  // the firewall's class and interface identifiers, defined here
#include <netfw.h>
#include <oleauto.h>

#include "base/unique_handle.h"

namespace vorn::installer {
namespace {

// Lets UniqueHandle hold a COM interface pointer: closing it gives up one reference rather than
// destroying the object.
template <class Interface>
struct ComTraits {
  using Handle = Interface*;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { handle->Release(); }
};
template <class Interface>
using ComOwner = UniqueHandle<ComTraits<Interface>>;

struct BstrTraits {
  using Handle = BSTR;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::SysFreeString(handle); }
};
using UniqueBstr = UniqueHandle<BstrTraits>;

// The text (ANSI, as the package has it) as a BSTR; none when out of memory.
UniqueBstr Bstr(const std::string& text) {
  const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  // An empty text has length 0 and still yields a valid, empty BSTR, so null is left to mean out
  // of memory. SysAllocStringLen adds the terminating zero beyond the given length.
  UniqueBstr bstr(::SysAllocStringLen(nullptr, static_cast<UINT>(length)));
  if (bstr.IsValid() && length > 0) {
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bstr.Get(), length);
  }
  return bstr;
}

// Sets one text property of the rule; the first failure is kept.
template <class Setter>
void PutText(HRESULT& result, Setter setter, const std::string& text) {
  // Returning early also keeps the setter from using the rule pointer, which is null when the rule
  // could not be created.
  if (FAILED(result)) return;
  const UniqueBstr bstr = Bstr(text);
  result = bstr.IsValid() ? setter(bstr.Get()) : E_OUTOFMEMORY;
}

}  // namespace

Win32FirewallRules::Win32FirewallRules() {
  const HRESULT started = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // Already started in another mode by the host: usable as it is, and not ours to end.
  comStarted_ = SUCCEEDED(started);
  if (FAILED(started) && started != RPC_E_CHANGED_MODE) {
    connection_ = started;
    return;
  }
  ComOwner<INetFwPolicy2> policy;
  HRESULT result = ::CoCreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwPolicy2,
                                      reinterpret_cast<void**>(policy.Put()));
  // The policy pointer is released when the constructor returns; the rule collection carries a
  // reference of its own.
  if (SUCCEEDED(result)) result = policy.Get()->get_Rules(&rules_);
  connection_ = result;
}

Win32FirewallRules::~Win32FirewallRules() {
  // The collection must be released before COM is ended, since ending COM can unload the code
  // behind it.
  if (rules_ != nullptr) rules_->Release();
  if (comStarted_) ::CoUninitialize();
}

std::int32_t Win32FirewallRules::Add(const FirewallRule& rule) {
  if (rules_ == nullptr) return connection_;
  ComOwner<INetFwRule> made;
  HRESULT result = ::CoCreateInstance(CLSID_NetFwRule, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwRule,
                                      reinterpret_cast<void**>(made.Put()));
  INetFwRule* const r = made.Get();
  PutText(
      result, [&](BSTR text) { return r->put_Name(text); }, rule.name);
  PutText(
      result, [&](BSTR text) { return r->put_Description(text); }, rule.description);
  PutText(
      result, [&](BSTR text) { return r->put_ApplicationName(text); }, rule.application);
  PutText(
      result, [&](BSTR text) { return r->put_Grouping(text); }, rule.grouping);
  // The protocol comes before the ports: they need one that has ports.
  if (SUCCEEDED(result)) result = r->put_Protocol(rule.protocol);
  PutText(
      result, [&](BSTR text) { return r->put_LocalPorts(text); }, rule.localPorts);
  PutText(
      result, [&](BSTR text) { return r->put_RemoteAddresses(text); }, rule.remoteAddresses);
  if (SUCCEEDED(result)) result = r->put_Direction(rule.inbound ? NET_FW_RULE_DIR_IN : NET_FW_RULE_DIR_OUT);
  if (SUCCEEDED(result)) result = r->put_Action(rule.allow ? NET_FW_ACTION_ALLOW : NET_FW_ACTION_BLOCK);
  if (SUCCEEDED(result)) result = r->put_Profiles(rule.profiles);
  if (SUCCEEDED(result)) result = r->put_EdgeTraversal(rule.edgeTraversal ? VARIANT_TRUE : VARIANT_FALSE);
  if (SUCCEEDED(result)) result = r->put_Enabled(rule.enabled ? VARIANT_TRUE : VARIANT_FALSE);
  // The rule joins the firewall only here, so a failure in one of the setters above leaves the
  // rule set as it was.
  if (SUCCEEDED(result)) result = rules_->Add(r);
  return result;
}

std::int32_t Win32FirewallRules::Remove(const std::string& name) {
  if (rules_ == nullptr) return connection_;
  const UniqueBstr bstr = Bstr(name);
  if (!bstr.IsValid()) return E_OUTOFMEMORY;
  const HRESULT result = rules_->Remove(bstr.Get());
  return result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ? S_OK : result;
}

}  // namespace vorn::installer
