/* The least a launcher must do, as a yardstick for launcher.exe's start-up cost: find its
 * folder, check the browser and the profile, start the browser with the same four arguments
 * and the null device on its standard streams, wait for it, take its exit code. No error
 * texts, no log, no environment of its own making.
 *
 * Built by scripts/bench with the cross compiler, as a windowless program:
 *   x86_64-w64-mingw32-gcc -municode -mwindows '-DAPP_HOST=L"localhost"' ...
 */
#include <windows.h>

#ifndef APP_HOST
#define APP_HOST L"localhost"
#endif

#define PATH_UNITS 4096

static HANDLE openNull(DWORD access) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    return CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                       0, NULL);
}

/* Appends text, in double quotes when it holds a blank. */
static void appendArgument(wchar_t* line, const wchar_t* text) {
    int quote = wcschr(text, L' ') != NULL;
    if (line[0] != L'\0') wcscat(line, L" ");
    if (quote) wcscat(line, L"\"");
    wcscat(line, text);
    if (quote) wcscat(line, L"\"");
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR arguments, int show) {
    static wchar_t folder[PATH_UNITS], chrome[PATH_UNITS], profile[PATH_UNITS];
    static wchar_t profileSwitch[PATH_UNITS + 32], line[4 * PATH_UNITS];
    STARTUPINFOW startup = {0};
    PROCESS_INFORMATION process = {0};
    DWORD exitCode = 1;
    DWORD attributes;
    wchar_t* cut;
    BOOL started;
    (void)instance;
    (void)previous;
    (void)arguments;
    (void)show;

    if (GetModuleFileNameW(NULL, folder, PATH_UNITS) >= PATH_UNITS) return 2;
    cut = wcsrchr(folder, L'\\');
    if (cut == NULL) return 2;
    *cut = L'\0';
    wcscpy(chrome, folder);
    wcscat(chrome, L"\\chrome\\chrome.exe");
    wcscpy(profile, folder);
    wcscat(profile, L"\\userdata");
    if (GetFileAttributesW(chrome) == INVALID_FILE_ATTRIBUTES) return 2;
    attributes = GetFileAttributesW(profile);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return 2;

    wcscpy(profileSwitch, L"--user-data-dir=");
    wcscat(profileSwitch, profile);
    appendArgument(line, chrome);
    appendArgument(line, L"--app=http://" APP_HOST);
    appendArgument(line, profileSwitch);
    appendArgument(line, L"--start-maximized");

    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = openNull(GENERIC_READ);
    startup.hStdOutput = openNull(GENERIC_WRITE);
    startup.hStdError = openNull(GENERIC_WRITE);
    started = CreateProcessW(chrome, line, NULL, NULL, TRUE, CREATE_UNICODE_ENVIRONMENT, NULL, NULL,
                             &startup, &process);
    CloseHandle(startup.hStdInput);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    if (!started) return 2;
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    return exitCode == 0 ? 0 : 2;
}
