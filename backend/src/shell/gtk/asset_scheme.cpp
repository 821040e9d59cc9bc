/*
 * Serves the program's packed assets over the custom URI scheme. The request path is
 * percent-decoded and mapped to an asset key, with "" or "/" becoming "/index.html". That key is
 * looked up in the provider, and the asset is Brotli-decompressed into the body with a MIME type
 * taken from the key. Any step that fails leaves the preset plain-text "Not Found" answer, whose
 * status stays at the 404 default. serve_asset_request wraps the answer in a memory stream and
 * hands WebKit a finished response with its headers.
 */
#include "shell/gtk/asset_scheme.h"

#include <brotli/decode.h>
#include <gio/gio.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "shell/gtk/gobject_ptr.h"

namespace nivolet::shell::gtk {

namespace {

constexpr std::string_view kIndexKey = "/index.html";
constexpr std::string_view kNotFoundBody = "Not Found";

// Returns nothing when GLib reports an error while unescaping, which respond_to_asset_path answers
// with its 404.
std::optional<std::string> percent_decoded(std::string_view path) {
    std::string raw(path);
    char* decoded = g_uri_unescape_string(raw.c_str(), nullptr);
    if (!decoded) return std::nullopt;
    std::string result(decoded);
    g_free(decoded);
    return result;
}

}  // namespace

std::optional<std::string> decompress_asset(const config::Asset& asset) {
    // The buffer is sized to the recorded uncompressed size and the decoder reports in `size` how
    // much it wrote. Output longer than the buffer fails the decode, and output shorter than it is
    // caught by the size check, so only an exact match is returned.
    std::string out(asset.size, '\0');
    std::size_t size = out.size();
    const auto result = BrotliDecoderDecompress(asset.compressed.size(), asset.compressed.data(), &size,
                                                reinterpret_cast<std::uint8_t*>(out.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || size != asset.size) return std::nullopt;
    return out;
}

AssetResponse respond_to_asset_path(const config::AssetProvider& assets, std::string_view path) {
    AssetResponse response;
    response.content_type = "text/plain; charset=utf-8";
    response.body = std::string(kNotFoundBody);
    auto key = percent_decoded(path);
    if (!key) return response;
    // A bare "" or "/" asks for the index, so "/" and "/index.html" find the same asset, while
    // "/a%20b.css" is looked up as "/a b.css".
    if (key->empty() || *key == "/") *key = std::string(kIndexKey);
    const auto* asset = assets.find(*key);
    if (!asset) return response;
    auto body = decompress_asset(*asset);
    if (!body) return response;
    response.status = kStatusOk;
    response.content_type = std::string(config::mime_type_of(*key));
    response.body = std::move(*body);
    return response;
}

void serve_asset_request(const config::AssetProvider& assets, WebKitURISchemeRequest* request) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto answer = respond_to_asset_path(assets, path ? path : "");
    const auto length = static_cast<gint64>(answer.body.size());
    // The body is moved to the heap and owned by the GBytes, whose free function deletes the
    // string once the last holder releases the bytes. The bytes therefore stay valid for as long
    // as the stream still reads them.
    auto* held = new std::string(std::move(answer.body));
    GBytes* bytes = g_bytes_new_with_free_func(
        held->data(), held->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, held);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    // The memory stream keeps its own reference to the bytes, so dropping this one leaves them
    // alive.
    g_bytes_unref(bytes);
    GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), answer.status,
                                          answer.status == kStatusOk ? "OK" : "Not Found");
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
    // Content-Type is repeated in the HTTP headers next to the response's own content type, and
    // Cache-Control is set to no-cache.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
    soup_message_headers_append(headers, "Cache-Control", "no-cache");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace nivolet::shell::gtk
