// TestFaults.h - clearing the platform faults a test may have set. Tests
// that link the SDK's fault front link TestFaultsSdk.cpp; tests that run the
// shipped plug-in binary, which has no faults, link TestFaultsNone.cpp.
#ifndef VEK_TESTS_SUPPORT_TESTFAULTS_H
#define VEK_TESTS_SUPPORT_TESTFAULTS_H

void ClearTestFaults();

#endif  // VEK_TESTS_SUPPORT_TESTFAULTS_H
