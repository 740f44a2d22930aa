/*
 * Takes a copy of one registry text value on construction; destruction deletes the value, then
 * writes the copy back if the first read succeeded.
 */
#include "SavedRegistryValue.h"

#include "Utils/SystemUtils.h"

namespace TestSupport {

SavedRegistryValue::SavedRegistryValue(HKEY root, const char* key, const char* name)
    : m_root(root), m_key(key), m_name(name)
{
    m_had = SUCCEEDED(ReadRegistryString(m_root, key, name, m_text, true));
}

SavedRegistryValue::~SavedRegistryValue()
{
    DeleteRegistryValue(m_root, m_key.c_str(), m_name.c_str(), true);
    if (m_had) WriteRegistryString(m_root, m_key.c_str(), m_name.c_str(), m_text, true);
}

} // namespace TestSupport
