/*
 * Appends each new id once, using a hash set to skip repeats.
 */
#include "app/storage/ordered_ids.h"

namespace app {

void OrderedIds::add(const QString &id)
{
    if (m_index.contains(id))
        return;
    m_index.insert(id);
    m_ids.append(id);
}

}  // namespace app
