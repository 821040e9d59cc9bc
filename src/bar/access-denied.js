// A window of a program running with higher rights than the bar refuses its placement and close calls.

import { errorText } from "../shared/error-text.js";

export function isAccessDenied(error) {
    const text = errorText(error);
    return text.includes("0x80070005") || text.includes("거부") || text.includes("denied");
}
