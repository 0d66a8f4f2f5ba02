#pragma once
#include "control/guard/word_list.h"

namespace tarvin::control {

// Names of controls that send, pay, buy, delete, publish or confirm: pressing one waits for
// the person's yes.
const WordList& sensitive_words();

// Messaging applications, by the names their windows and applications go by: Enter there
// may send a message.
const WordList& messenger_names();

// Terminals and password managers, by application name, window class or app id, for those
// that no desktop entry describes: they are the person's alone.
const WordList& blocked_app_names();

}  // namespace tarvin::control
