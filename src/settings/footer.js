// The bottom block: the version, the maker's links, opened outside the program, and the log folder.

import { invokeQuietly } from "../shared/quiet-calls.js";
import { textOf } from "./outside-text.js";

// The maker's web site. Set here before building: the page assets are embedded into the program at build
// time, and the privacy and terms pages are derived from this address.
export const MAKER_SITE = "https://maker.example";

export function makerLinks(site) {
    return {
        site,
        privacy: `${site}/privacy`,
        terms: `${site}/terms`,
        domain: new URL(site).hostname,
    };
}

export function createFooter({ api, node }) {
    const links = makerLinks(MAKER_SITE);
    node("siteLink").textContent = links.domain;

    function openExternal(url) {
        invokeQuietly(api, "plugin:opener|open_url", { url, with: null });
    }

    function onLink(id, action) {
        node(id).addEventListener("click", (event) => {
            event.preventDefault();
            action();
        });
    }

    function installLinks() {
        onLink("privacyLink2", () => openExternal(links.privacy));
        onLink("termsLink", () => openExternal(links.terms));
        onLink("siteLink", () => openExternal(links.site));
        onLink("logsLink", () => invokeQuietly(api, "open_logs"));
    }

    async function showVersion() {
        try {
            node("appVer").textContent = `v${textOf(await api.invoke("app_version"))}`;
        } catch {
            // "…" stays
        }
    }

    return { installLinks, showVersion };
}
