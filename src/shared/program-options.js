// What a registered program's tab does when its row sets nothing: the bars act on these defaults and the
// settings page shows them for an absent option.

export const DEFAULT_OPTIONS = Object.freeze({ closeAction: "close", sizeMode: "fill", align: "left" });
