/*
 * Holds the three word lists the guard matches labels and names against, each built once on first
 * call as a function-local static and then shared by every caller. Entries marked true match only
 * as whole words; the others also match inside longer text, so one word such as "terminal" stands
 * for every name containing it. Order counts only for which listed word find reports when a text
 * holds several.
 */
#include "control/guard/guard_words.h"

namespace tarvin::control {

const WordList& sensitive_words() {
    // The short English verbs are whole-word only, so "send" does not match inside a longer word
    // such as "sender", while "purchase" or "checkout" match anywhere.
    static const WordList list = {
        {"ارسال"}, {"ارسال کن"}, {"بفرست"}, {"فرستادن"}, {"پرداخت"}, {"بپرداز"}, {"خرید"}, {"بخر"},
        {"حذف"}, {"پاک کردن"}, {"ثبت"}, {"تایید"}, {"تأیید"}, {"انتشار"}, {"منتشر"}, {"انتقال"},
        {"واریز"}, {"سفارش"},
        {"send", true}, {"submit", true}, {"pay", true}, {"purchase"}, {"buy", true}, {"checkout"},
        {"delete", true}, {"remove", true}, {"discard"}, {"publish"}, {"transfer"}, {"place order"},
        {"confirm", true},
    };
    return list;
}

const WordList& messenger_names() {
    // Names without the flag, such as "mail" or "slack", also match inside longer names; "bale",
    // "element", "signal" and "teams" count only standing alone.
    static const WordList list = {
        {"telegram"}, {"تلگرام"}, {"whatsapp"}, {"واتساپ"}, {"واتس‌اپ"}, {"soroush"}, {"سروش"},
        {"rubika"}, {"روبیکا"}, {"eitaa"}, {"ایتا", true}, {"bale", true}, {"بله", true},
        {"element", true}, {"signal", true}, {"discord"}, {"slack"}, {"teams", true}, {"skype"},
        {"outlook"}, {"thunderbird"}, {"mail"},
    };
    return list;
}

const WordList& blocked_app_names() {
    // "console" and most short emulator names are whole-word only; unflagged names such as
    // "keepass" also catch longer names built on them.
    static const WordList list = {
        // Terminals. Anything named "terminal" (gnome-terminal-server, xfce4-terminal,
        // qterminal, lxterminal, org.gnome.Terminal, x-terminal-emulator) is caught by that word.
        {"terminal"}, {"iterm"}, {"powershell"}, {"pwsh"}, {"cmd.exe"}, {"conhost"}, {"alacritty"},
        {"wezterm"}, {"ghostty"}, {"roxterm"}, {"xterm", true}, {"uxterm", true}, {"konsole", true},
        {"kitty", true}, {"tilix", true}, {"terminator", true}, {"terminology", true}, {"sakura", true},
        {"st-256color", true}, {"stterm", true}, {"blackbox"}, {"black box"}, {"urxvt", true}, {"rxvt", true},
        {"foot", true}, {"footclient", true}, {"guake", true}, {"yakuake", true}, {"tilda", true},
        {"kgx", true}, {"ptyxis", true}, {"console", true}, {"cool-retro-term"}, {"mlterm", true},
        {"termit", true}, {"termite", true}, {"lilyterm", true}, {"zutty", true}, {"contour", true},
        {"tabby", true}, {"hyper", true}, {"warp", true}, {"wayst", true}, {"eterm", true}, {"aterm", true},
        // Password managers and key stores.
        {"1password"}, {"bitwarden"}, {"lastpass"}, {"keepass"}, {"keeweb"}, {"dashlane"}, {"keychain"},
        {"enpass"}, {"nordpass"}, {"proton pass"}, {"protonpass"}, {"proton.pass"}, {"proton-pass"},
        {"seahorse", true}, {"passwords and keys"}, {"kwalletmanager"}, {"kwallet"}, {"gopass"},
        {"qtpass", true}, {"passwordsafe"}, {"password safe"}, {"gnome-secrets"}, {"secrets", true},
        {"buttercup", true}, {"padloc", true}, {"psono", true}, {"roboform"}, {"keeper", true},
        {"authpass", true}, {"passky", true},
    };
    return list;
}

}  // namespace tarvin::control
