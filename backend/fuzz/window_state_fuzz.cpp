// The window-state file, whatever it holds: it reads as records or as nothing, the records it reads are
// written back and read again unchanged, and the store applies only what it read.

#include "harness/fuzz_check.h"
#include "harness/memory_files.h"
#include "shell/window_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nivolet;
    const std::string_view text = fuzz::input_text(data, size);

    // Input that does not read as records gives an empty set, so the first check below applies
    // only when something was read.
    const shell::WindowStates states = shell::read_window_states(text);
    if (!states.empty()) {
        // With exceptions off, the parser marks bad text as discarded instead of throwing.
        const auto file = nlohmann::json::parse(text, nullptr, false);
        fuzz::check(!file.is_discarded() && file.is_object() && file.size() == states.size(),
                    "records come only from an object, one per label", text);
    }
    // The write-and-read checks run on the empty set too, so an empty file's text must also be
    // stable.
    const std::string written = shell::write_window_states(states);
    fuzz::check(shell::read_window_states(written) == states, "written records read back unchanged", written);
    fuzz::check(shell::write_window_states(shell::read_window_states(written)) == written,
                "the file's text is stable", written);

    // The input is placed in an in-memory folder under the default file name, so the store loads
    // exactly the text read above.
    fuzz::MemoryFiles files;
    (void)files.create_dir_all("/data");
    (void)files.write_file(std::filesystem::path("/data") / shell::kDefaultStateFileName, text);
    // The store restores size and position and leaves out "settings"; the placement checks below
    // depend on both.
    shell::WindowStateStore store(
        files, "/data", {shell::kStateSize | shell::kStatePosition, ".window-state.json", {"settings"}});
    store.load();
    for (const auto& [label, record] : states) {
        const auto placement = store.placement_for(label);
        if (label == "settings") {
            fuzz::check(!placement.size && !placement.position, "a label not restored gets nothing", label);
        } else {
            fuzz::check(placement.size && placement.size->width == record.width &&
                            placement.size->height == record.height && placement.position &&
                            placement.position->x == record.x && placement.position->y == record.y,
                        "the store applies the size and position it read", label);
        }
    }
    fuzz::check(store.save().has_value(), "the store saves");
    // Saving must reproduce the written records exactly, including the one for the label left out.
    fuzz::check(files.contents(store.file_path()) == written, "the store saves what it read", written);
    return 0;
}
