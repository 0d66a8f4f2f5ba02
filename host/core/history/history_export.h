#pragma once
#include <string>
#include <vector>

#include "host/core/history/history_store.h"

namespace tarvin {

// Conversations as a person reads them (Markdown) or as a program reads them back (JSON, the
// page's own records).
std::string export_markdown(const std::vector<StoredConversation>& conversations);
std::string export_json(const std::vector<StoredConversation>& conversations);

// The saved file's name: the first 60 characters of the conversation's title, or one name for all.
std::string export_name(const std::vector<StoredConversation>& conversations, bool all, std::string_view extension);

}  // namespace tarvin
