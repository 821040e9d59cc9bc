/*
 * Provides the two logging commands. log_event reads the text members level and msg and hands them
 * to logger::write_log as they came. open_logs passes the data folder and file manager to
 * logger::open_logs.
 */
#include "lib/app/log_commands.h"

#include "logger/log_writer.h"

namespace nivolet::app {

void provide_log_commands(Dispatcher& dispatcher, const data::DataFolderPlatform& data_folder,
                          platform::FileManagerApi& file_manager) {
    dispatcher.provide("log_event", [](CommandCall& call) -> shell::Reply {
        const auto level = call.text("level");
        // A missing or non-text level answers its error before msg is read, so only the first
        // failure is reported.
        if (!level) return std::unexpected(level.error());
        const auto message = call.text("msg");
        if (!message) return std::unexpected(message.error());
        logger::write_log(*level, *message);
        return nullptr;
    });
    // data_folder is captured by copy but file_manager by reference, so the file manager has to
    // outlive the dispatcher.
    dispatcher.provide("open_logs", [data_folder, &file_manager](CommandCall&) -> shell::Reply {
        logger::open_logs(data_folder, file_manager);
        return nullptr;
    });
}

}  // namespace nivolet::app
