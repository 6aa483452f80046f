#pragma once
// The Windows values the logic hands to the system or compares its answers with, under the
// names windows.h gives them, so that the portable code needs no windows.h.

#include <cstdint>

namespace launcher::win {

inline constexpr std::uint32_t kSemFailCriticalErrors = 0x0001;
inline constexpr std::uint32_t kSemNoGpFaultErrorBox = 0x0002;
inline constexpr std::uint32_t kSemNoOpenFileErrorBox = 0x8000;

inline constexpr std::uint32_t kStdErrorHandle = 0xFFFFFFF4;  // (DWORD)-12

inline constexpr std::uint32_t kMaxStackBackTraceFrames = 62;  // the limit on older Windows

inline constexpr std::uint32_t kFormatMessageIgnoreInserts = 0x200;
inline constexpr std::uint32_t kFormatMessageFromSystem = 0x1000;
inline constexpr std::uint32_t kFormatMessageArgumentArray = 0x2000;
// MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)
inline constexpr std::uint32_t kLanguageEnglishUs = 0x0409;

inline constexpr std::uint32_t kGenericRead = 0x80000000;
inline constexpr std::uint32_t kGenericWrite = 0x40000000;
inline constexpr std::uint32_t kFileAppendData = 0x00000004;
inline constexpr std::uint32_t kFileShareRead = 0x1;
inline constexpr std::uint32_t kFileShareWrite = 0x2;
inline constexpr std::uint32_t kOpenExisting = 3;
inline constexpr std::uint32_t kOpenAlways = 4;
inline constexpr std::uint32_t kFileAttributeNormal = 0x80;
inline constexpr std::uint32_t kFileAttributeDirectory = 0x10;
inline constexpr std::uint32_t kFileAttributeReparsePoint = 0x400;
inline constexpr std::uint32_t kFileFlagBackupSemantics = 0x02000000;

inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorPathNotFound = 3;
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorSharingViolation = 32;
inline constexpr std::uint32_t kErrorBadNetpath = 53;
inline constexpr std::uint32_t kErrorEnvvarNotFound = 203;

inline constexpr std::uint32_t kDuplicateSameAccess = 2;
inline constexpr std::uint32_t kCreateUnicodeEnvironment = 0x400;
inline constexpr std::uint32_t kStartfUseStdHandles = 0x100;
inline constexpr std::uint32_t kStartupInfoSize = 104;  // sizeof(STARTUPINFOW) on x64

inline constexpr std::uint32_t kInfinite = 0xFFFFFFFF;
inline constexpr std::uint32_t kWaitObject0 = 0;
inline constexpr std::uint32_t kWaitFailed = 0xFFFFFFFF;

inline constexpr std::uint32_t kTimeZoneIdInvalid = 0xFFFFFFFF;

}  // namespace launcher::win
