#pragma once

// The printer object: one for the run, with its font and printer settings.
class TPrinter {
public:
    TPrinter();
    ~TPrinter();
};
