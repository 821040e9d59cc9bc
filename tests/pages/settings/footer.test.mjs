// The maker's links.
import { test } from "node:test";
import assert from "node:assert/strict";

import { makerLinks } from "../../../src/settings/footer.js";

test("the privacy and terms pages lie below the maker's site, whose host names the link", () => {
    assert.deepEqual(makerLinks("https://www.maker.example"), {
        site: "https://www.maker.example",
        privacy: "https://www.maker.example/privacy",
        terms: "https://www.maker.example/terms",
        domain: "www.maker.example",
    });
});
