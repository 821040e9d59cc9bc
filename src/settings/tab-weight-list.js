// The list that chooses the weight of the bars' tab labels.

import { KEY_WEIGHT } from "../shared/storage-keys.js";
import { tabWeight } from "../shared/tab-weight.js";

export function createTabWeightList({ storage, weight }) {
    function loadWeight() {
        weight.value = tabWeight(storage.getItem(KEY_WEIGHT));
    }

    function saveWeight() {
        storage.setItem(KEY_WEIGHT, weight.value);
    }

    return { loadWeight, saveWeight };
}
