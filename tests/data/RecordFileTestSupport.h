#pragma once
#include <functional>
#include "data/Errors.h"

// The code of the EInOutError `action` throws, or 0.
inline int CodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EInOutError& e) {
        return e.ErrorCode;
    }
    return 0;
}
