// ValidateContractChecks.h - the checks of what every plug-in inherits from
// the SDK: its parameter table (lookup, order, value texts, growth, console
// lines, autosave bytes, backup name, text fields) and its class (Identify,
// the class number, the entity entries, the leak tracker's calls). Each
// runs on any plug-in, as the conformance checks do (ValidateChecks.h).
#ifndef VEKHOST_VEKHOST_VALIDATE_CHECKS_VALIDATECONTRACTCHECKS_H
#define VEKHOST_VEKHOST_VALIDATE_CHECKS_VALIDATECONTRACTCHECKS_H

#include <string>

#include "vekhost/validate/checks/ValidateChecks.h"

namespace vekHost {

// ValidateTableChecks.cpp
bool CheckNameLookup(const CheckContext& context, std::string* message);
bool CheckSortOrder(const CheckContext& context, std::string* message);
bool CheckFormatValue(const CheckContext& context, std::string* message);
bool CheckTableGrowth(const CheckContext& context, std::string* message);
bool CheckPrintParams(const CheckContext& context, std::string* message);
bool CheckSaveBytes(const CheckContext& context, std::string* message);
bool CheckBackupName(const CheckContext& context, std::string* message);
bool CheckTextFields(const CheckContext& context, std::string* message);

// ValidateClassChecks.cpp
bool CheckIdentify(const CheckContext& context, std::string* message);
bool CheckSetupClassNumber(const CheckContext& context, std::string* message);
bool CheckCustomDynamic(const CheckContext& context, std::string* message);
bool CheckCustomStatic(const CheckContext& context, std::string* message);
bool CheckTrackerOrder(const CheckContext& context, std::string* message);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_CHECKS_VALIDATECONTRACTCHECKS_H
