#pragma once

#include <string>
#include <vector>

namespace tessara {

class Host;

// The current scenario: its lines live in memory and in the current
// scenario file, saved after every change, so that an edit is never lost
// to a crash.
class TScenarioScript {
  public:
    TScenarioScript(Host& host, std::string currentFile);

    const std::vector<std::string>& Lines() const { return lines_; }
    const std::string& CurrentFile() const { return currentFile_; }

    // A scenario file in place of the lines, or after them (a separator
    // line between, unless the last line is one already).
    bool LoadFile(const std::string& path, bool append);
    bool SaveFile(const std::string& path);
    void LoadCurrent();
    bool SaveCurrent() { return SaveFile(currentFile_); }

    // The index of the line added.
    int AppendLine(const std::string& text);
    // Throw Error for an index outside the scenario.
    void ReplaceLine(int index, const std::string& text);
    const std::string& Line(int index) const;
    // Asks first; false when nothing was deleted.
    bool DeleteLines(std::vector<int> indices);
    bool Clear();
    // Puts these lines in place of the whole scenario and saves it.
    bool ReplaceAll(const std::vector<std::string>& lines);
    // Swaps a line with its neighbour; the line's new index.
    int MoveLine(int index, bool up);

  private:
    Host& host_;
    std::string currentFile_;
    std::vector<std::string> lines_;
};

}  // namespace tessara
