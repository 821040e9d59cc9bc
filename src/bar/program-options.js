// A window's program options, from its registration in either detection mode: what its close mark does and
// how it is placed below the bar.

import { isNonEmptyText } from "../shared/non-empty-text.js";
import { DEFAULT_OPTIONS } from "../shared/program-options.js";
import { registrationFor } from "./registered-list.js";

export function progOptionsFor(process, list) {
    const registration = registrationFor(process, list);
    const pick = (field) =>
        registration && isNonEmptyText(registration[field]) ? registration[field] : DEFAULT_OPTIONS[field];
    return { closeAction: pick("closeAction"), sizeMode: pick("sizeMode"), align: pick("align") };
}
