// The windows the bar page knows by label, and how it asks the shell whether one exists.

export const MAIN_LABEL = "main";
export const SETTINGS_LABEL = "settings";

export async function windowExists(api, label) {
    const labels = await api.invoke("plugin:window|get_all_windows");
    return Array.isArray(labels) && labels.includes(label);
}
