// The program's own executable, whose windows neither page offers: no tab for them, no chip in the picker.

// As the back end reports it: app.exe or nivolet.exe, in any letter case.
export function isOwnProcess(process) {
    return /^(app|nivolet)\.exe$/i.test(String(process ?? ""));
}
