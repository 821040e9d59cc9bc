// Web storage that does not keep what it is given: the page answers what it last gave or read.
import { test } from "node:test";
import assert from "node:assert/strict";

import { keptStorage } from "../../../src/shared/kept-storage.js";

// A storage as the engine's behaves: it takes values up to a quota (refusing a larger one and keeping
// the old), and `dropAll` loses everything, as it does once the data folder cannot be written.
function engineStorage(quota = Infinity) {
    const values = new Map();
    return {
        values,
        getItem: (key) => (values.has(key) ? values.get(key) : null),
        setItem(key, value) {
            const text = String(value);
            if (text.length > quota) throw new DOMException("quota exceeded", "QuotaExceededError");
            values.set(key, text);
        },
        removeItem: (key) => values.delete(key),
        dropAll: () => values.clear(),
    };
}

function kept(storage) {
    const losses = [];
    return { page: keptStorage(storage, (key) => losses.push(key)), losses };
}

test("while the storage keeps its values, the page reads what the storage holds", () => {
    const storage = engineStorage();
    const { page, losses } = kept(storage);
    assert.equal(page.getItem("qv.mode"), null);
    page.setItem("qv.mode", "all");
    assert.equal(storage.getItem("qv.mode"), "all");
    storage.setItem("qv.mode", "registered"); // another page's write
    assert.equal(page.getItem("qv.mode"), "registered");
    assert.deepEqual(losses, []);
});

test("values given or read before the storage dropped them are still answered, and the loss told once", () => {
    const cases = [
        // what the page did before the loss, the key read after it, the answer
        { before: (page) => page.setItem("qv.mode", "all"), key: "qv.mode", answer: "all" },
        { before: (page, storage) => (storage.setItem("qv.theme", "mint"), page.getItem("qv.theme")), key: "qv.theme", answer: "mint" },
        { before: (page) => page.setItem("qv.registered", "[1]"), key: "qv.registered", answer: "[1]" },
        { before: () => {}, key: "qv.mode", answer: null },
    ];
    for (const { before, key, answer } of cases) {
        const storage = engineStorage();
        const { page, losses } = kept(storage);
        before(page, storage);
        storage.dropAll();
        assert.equal(page.getItem(key), answer, key);
        assert.equal(page.getItem(key), answer, `${key} again`);
        assert.deepEqual(losses, answer === null ? [] : [key], key);
    }
});

test("the loss is told once however many keys are lost", () => {
    const storage = engineStorage();
    const { page, losses } = kept(storage);
    page.setItem("qv.mode", "all");
    page.setItem("qv.registered", "[]");
    storage.dropAll();
    page.getItem("qv.mode");
    page.getItem("qv.registered");
    page.setItem("qv.mode", "registered");
    storage.dropAll();
    assert.equal(page.getItem("qv.mode"), "registered");
    assert.deepEqual(losses, ["qv.mode"]);
});

test("a value refused for its size is thrown for, and every page then reads the key as empty, none as lost", () => {
    const storage = engineStorage(10);
    const { page, losses } = kept(storage);
    const other = kept(storage);
    page.setItem("qv.registered", "[old]");
    assert.equal(other.page.getItem("qv.registered"), "[old]");
    assert.throws(() => page.setItem("qv.registered", "[a much longer list]"), { name: "QuotaExceededError" });
    assert.equal(storage.getItem("qv.registered"), "", "the storage holds no stale list");
    assert.equal(other.page.getItem("qv.registered"), "", "the other page does not answer its old copy");
    assert.equal(page.getItem("qv.registered"), "");
    assert.deepEqual([losses, other.losses], [[], []], "a refusal for size is no loss");

    page.setItem("qv.registered", "[short]");
    assert.equal(other.page.getItem("qv.registered"), "[short]");
});

test("a storage that refuses every value leaves the page its own copy", () => {
    const storage = engineStorage();
    const { page } = kept(storage);
    page.setItem("qv.mode", "all");
    storage.setItem = () => {
        throw new DOMException("denied", "SecurityError");
    };
    assert.throws(() => page.setItem("qv.mode", "registered"), { name: "SecurityError" });
    assert.equal(page.getItem("qv.mode"), "registered");
    assert.equal(storage.getItem("qv.mode"), null);
});

test("a storage that cannot even be read counts as holding nothing", () => {
    const broken = {
        getItem: () => {
            throw new DOMException("denied", "SecurityError");
        },
        setItem: () => {},
        removeItem: () => {},
    };
    const { page, losses } = kept(broken);
    assert.equal(page.getItem("qv.mode"), null);
    page.setItem("qv.mode", "all");
    assert.equal(page.getItem("qv.mode"), "all");
    assert.deepEqual(losses, ["qv.mode"]);
});
