/*
 * Supplies the shared empty value that Current() returns by reference for a runner without a body.
 */
#include "tasks/CorRunner.h"

namespace kwo {

const CorValue& CorRunner::EmptyValue()
{
    static const CorValue empty;
    return empty;
}

} // namespace kwo
