import { test } from "node:test";
import assert from "node:assert/strict";

import { TEXT, isCompleteOffer, noOfferLine, notesOf, versionLabel } from "../../../src/update/offer.js";

const COMPLETE = { update_available: true, version: "0.2.0", download_url: "https://d.test/i.msi", sha256: "ab" };

test("only a reply with update_available true, an address and a digest is an offer", () => {
    const cases = [
        [COMPLETE, true],
        [{ ...COMPLETE, update_available: "true" }, false],
        [{ ...COMPLETE, update_available: 1 }, false],
        [{ ...COMPLETE, download_url: "" }, false],
        [{ ...COMPLETE, download_url: undefined }, false],
        [{ ...COMPLETE, sha256: "" }, false],
        [{ ...COMPLETE, sha256: null }, false],
        // texts only: anything else is handed to the installer and fails there
        [{ ...COMPLETE, download_url: 5 }, false],
        [{ ...COMPLETE, download_url: ["https://d.test/i.msi"] }, false],
        [{ ...COMPLETE, download_url: { href: "https://d.test/i.msi" } }, false],
        [{ ...COMPLETE, sha256: 1 }, false],
        [{ ...COMPLETE, sha256: true }, false],
        [{ update_available: true }, false],
        [null, false],
        [[COMPLETE], false],
        ["true", false],
    ];
    for (const [reply, offered] of cases) assert.equal(isCompleteOffer(reply), offered, JSON.stringify(reply));
});

test("the no-offer line writes each value as the script does", () => {
    const cases = [
        [{ update_available: "true", version: "0.2.0", download_url: "u", sha256: "s" },
            "no update shown (available=true version=0.2.0 hasUrl=true hasSha=true)"],
        [{ update_available: false }, "no update shown (available=false version=undefined hasUrl=false hasSha=false)"],
        [{ update_available: null, version: 2, sha256: "" }, "no update shown (available=null version=2 hasUrl=false hasSha=false)"],
        [{ update_available: true, download_url: 5, sha256: ["ab"] },
            "no update shown (available=true version=undefined hasUrl=false hasSha=false)"],
        [null, "no update shown (available=null version=null hasUrl=false hasSha=false)"],
        [undefined, "no update shown (available=null version=null hasUrl=false hasSha=false)"],
    ];
    for (const [reply, line] of cases) assert.equal(noOfferLine(reply), line);
});

test("the version and the notes have their stand-ins", () => {
    assert.equal(versionLabel({ version: "0.2.0" }), "v0.2.0");
    assert.equal(versionLabel({}), "v?");
    assert.equal(versionLabel({ version: "" }), "v?");
    assert.equal(notesOf({ notes: "a\nb" }), "a\nb");
    assert.equal(notesOf({}), TEXT.noNotes);
    assert.equal(notesOf({ notes: "" }), "(변경점 정보가 없습니다)");
});
