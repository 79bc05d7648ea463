// CheckGroups.h - every conformance check, by the group whose file holds
// it. Each runs on any plug-in and returns true when it passes, otherwise
// false with the reason in *message (CheckTable.h).
#ifndef VEKHOST_VEKHOST_VALIDATE_CHECKS_CHECKGROUPS_H
#define VEKHOST_VEKHOST_VALIDATE_CHECKS_CHECKGROUPS_H

#include <filesystem>
#include <string>

#include "driver/ClassObject.h"

#include "vekhost/validate/checks/CheckTable.h"

namespace vekHost {

// ShipChecks.cpp: the DLL's file against the rules of a shipped plug-in
// (ShipRules.h); run only with --ship.
bool CheckShip(const CheckContext& context, std::string* message);

// LoadChecks.cpp: the library loaded, its factory, and both again and again.
bool CheckLoad(const CheckContext& context, std::string* message);
bool CheckFactory(const CheckContext& context, std::string* message);
bool CheckReloadCycles(const CheckContext& context, std::string* message);

// BinaryInterfaceChecks.cpp: the slot layout of the class's tables, as the
// engine will call them. A Windows DLL passes only in Microsoft's layout
// with every slot holding the function the engine calls there (matched
// against the DLL's exported members, any of the names of a body the
// linker folded); a class with no exported members fails naming that fix;
// a g++-built DLL fails with the
// reason the engine cannot use it. An ELF plug-in passes with its layout
// stated: the engine never loads one.
bool CheckBinaryInterface(const CheckContext& context, std::string* message);

// ParamTableChecks.cpp: the parameter table every plug-in inherits from the
// SDK: its records, lookup, order, value texts, growth, console lines and
// text fields.
bool CheckParamTable(const CheckContext& context, std::string* message);
bool CheckNameLookup(const CheckContext& context, std::string* message);
bool CheckSortOrder(const CheckContext& context, std::string* message);
bool CheckFormatValue(const CheckContext& context, std::string* message);
bool CheckTableGrowth(const CheckContext& context, std::string* message);
bool CheckPrintParams(const CheckContext& context, std::string* message);
bool CheckTextFields(const CheckContext& context, std::string* message);

// SaveChecks.cpp: the module's autosave file and its backups.
bool CheckSaveBytes(const CheckContext& context, std::string* message);
bool CheckBackupName(const CheckContext& context, std::string* message);
bool CheckSaveBackup(const CheckContext& context, std::string* message);

// ObjectClassChecks.cpp: the class object's own entries, one at a time:
// Identify, the class number, the entity entries, the leak tracker's
// calls, Create and the reference count.
bool CheckIdentify(const CheckContext& context, std::string* message);
bool CheckSetupClassId(const CheckContext& context, std::string* message);
bool CheckCustomDynamic(const CheckContext& context, std::string* message);
bool CheckCustomStatic(const CheckContext& context, std::string* message);
bool CheckTrackerOrder(const CheckContext& context, std::string* message);
bool CheckCreateTwice(const CheckContext& context, std::string* message);
bool CheckAddRefRelease(const CheckContext& context, std::string* message);

// WorldChecks.cpp: whole worlds of random entities through the driver.
bool CheckWorld(const CheckContext& context, std::string* message);
bool CheckRandomParams(const CheckContext& context, std::string* message);

// WatchChecks.cpp: what the plug-in's own heap, file and clock calls show
// (watch/ImportWatch.h): heap blocks left and bad frees, files written
// beside its own, the tracker told before the heap, and backup_file of a
// missing path. And for backup-name, when the watch sees the plug-in's
// clock: the backups of the saved file, holding saved, named at the local
// times the host sets through that clock.
bool CheckPluginHeap(const CheckContext& context, std::string* message);
bool CheckPluginFiles(const CheckContext& context, std::string* message);
bool BackupNamesAtSetTimes(vekDriver::ClassObject module, const std::filesystem::path& folder,
                           const std::string& savedName, const std::string& saved,
                           std::string* message);
bool CheckReleaseOrder(const CheckContext& context, std::string* message);
bool CheckBackupMissing(const CheckContext& context, std::string* message);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_CHECKS_CHECKGROUPS_H
