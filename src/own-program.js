// The program's own executable as the back end reports it: app.exe or nivolet.exe, in any letter case.
export function isOwnProcess(process) {
    return /^(app|nivolet)\.exe$/i.test(String(process ?? ""));
}
