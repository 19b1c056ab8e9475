// The edit field's key table written out a second time, as a model of its
// text and cursor index that tests and the fuzzer hold the field against.
#ifndef KESSOLO_TEST_EDIT_MODEL_H
#define KESSOLO_TEST_EDIT_MODEL_H

#include <cstddef>
#include <string>

// Applies key `code` (the character as a signed byte) to `text` and the
// index `p`; true when it is one of the keys the field acts on.
inline bool applyEditKey(std::string& text, int& p, int code) {
    const int n = static_cast<int>(text.size());
    const auto at = static_cast<std::size_t>(p);
    if (code == 29) {
        if (p < n - 1) ++p;
    } else if (code == 28) {
        if (p > 0) --p;
    } else if (code == 8) {
        if (p > 0) {
            --p;
            text = text.substr(0, at - 1) + text.substr(at) + ' ';
        }
    } else if (code == 127) {
        if (n > 0) text = text.substr(0, at) + text.substr(at + 1) + ' ';
    } else if (code >= 49 && code <= 126) {
        if (n > 0) {
            text = (text.substr(0, at) + static_cast<char>(code) + text.substr(at)).substr(0, n);
            if (p < n - 1) ++p;
        }
    } else {
        return false;
    }
    return true;
}

#endif
