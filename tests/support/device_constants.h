#pragma once
// The device's registry names as a J2534 client looks for them, written out
// here rather than taken from the product's layout, so that the tests check
// the product against an independent statement of what it must write.

namespace vorn::testing {

inline constexpr char kParent0404[] = "Software\\PassThruSupport.04.04";
inline constexpr char kParent0500[] = "Software\\PassThruSupport.05.00";
inline constexpr char kDevice0404[] = "Software\\PassThruSupport.04.04\\Zandor Instruments - VORN";
inline constexpr char kDevice0500[] = "Software\\PassThruSupport.05.00\\Zandor Instruments - VORN";
inline constexpr char kOwnVendor[] = "Zandor Instruments";
inline constexpr char kOwnName[] = "VORN";

}  // namespace vorn::testing
