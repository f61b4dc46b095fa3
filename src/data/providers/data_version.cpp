/*
 * Raises the counter before signalling, so slots read the new number.
 */
#include "data/providers/data_version.h"

void DataVersion::bump()
{
    ++m_state;
    Q_EMIT stateChanged();
}
