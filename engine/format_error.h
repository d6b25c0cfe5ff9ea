#pragma once

#include "base/user_error.h"

namespace engine {

// A file from outside (a workbook, an export, an attachment) that cannot be read
// as what it should be.
class FormatError : public base::UserError {
public:
    using UserError::UserError;
};

}  // namespace engine
