#pragma once
#include <string>

// What usually causes each of the old run time's file errors, in Spanish,
// for a clerk at a terminal; empty for a code without a common cause.
std::string CauseOfFileError(int code);
// The same for one failure, which may know more than its code.
class EInOutError;
std::string CauseOfFailure(const EInOutError& failure);
