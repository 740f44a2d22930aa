#pragma once

#include <string>
#include <vector>

// An ordered list of file paths read from and written to plain text, one path
// a line. Lines starting with "#" are comments, and a path is taken only when
// it names something that exists.
class CPathList {
public:
    // Adds the paths of a list file; relative ones are looked for beside it.
    // True when the list holds at least one path afterwards.
    bool Load(const char* szFileName);
    // Adds the existing paths named by the lines of the text, each tried
    // joined to the base folder first and then as written.
    bool Parse(const std::string& strText, const std::string& strBaseFolder);
    // Writes every path followed by a line break; reports nothing.
    void Save(const char* szFileName) const;
    // Appends every path followed by "\n".
    void ToText(std::string& strOut) const;

    void Add(const std::string& strPath) { m_Paths.push_back(strPath); }
    void RemoveAt(size_t nIndex);
    size_t GetCount() const { return m_Paths.size(); }
    std::string GetAt(size_t nIndex) const { return m_Paths[nIndex]; }

private:
    std::vector<std::string> m_Paths;
};
