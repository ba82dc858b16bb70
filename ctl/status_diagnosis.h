#pragma once
// `status`'s diagnosis: the report and its findings from the inspections of
// the registrations, ZIVORN.ini's address and the files the registrations
// name. Portable: the files are reached through the store's interfaces.

#include <optional>
#include <string>
#include <vector>

#include "ctl/status_report.h"
#include "store/product_version.h"
#include "store/registered_files.h"
#include "store/registration_inspection.h"

namespace vorn::ctl {

// `inspections` in the registrations' fixed order; `iniAddress` nothing when
// ZIVORN.ini holds none.
StatusReport DiagnoseRegistrations(const std::vector<RegistrationInspection>& inspections,
                                   const std::optional<std::string>& iniAddress, FileVersions& versions,
                                   RegisteredFiles& files);

}  // namespace vorn::ctl
