/*
 * Provides get_registered and set_registered over the registered file in the data folder.
 * set_registered takes its text from the member data. It turns a storage failure into error text
 * worded through the message service.
 */
#include "lib/app/registered_commands.h"

#include "lib/data/registered_file.h"
#include "lib/errors/error_text.h"

namespace nivolet::app {

void provide_registered_commands(Dispatcher& dispatcher, const data::DataFolderPlatform& data_folder,
                                 platform::MessageApi& messages) {
    dispatcher.provide("get_registered", [data_folder](CommandCall&) -> shell::Reply {
        // The reading's result is returned as the reply as it stands, success or error.
        return data::get_registered(data_folder);
    });
    dispatcher.provide("set_registered", [data_folder, &messages](CommandCall& call) -> shell::Reply {
        const auto text = call.text("data");
        if (!text) return std::unexpected(text.error());
        // Success answers null; a failed write answers the I/O error as worded by
        // errors::io_error_text.
        if (auto stored = data::set_registered(data_folder, *text); !stored) {
            return std::unexpected(errors::io_error_text(messages, stored.error()));
        }
        return nullptr;
    });
}

}  // namespace nivolet::app
