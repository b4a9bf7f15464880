// The decisions of in-place cell editing: which editor a column gets, where it goes, and what
// a commit leaves in the cell in each display format.
#include "app/CellEditing.h"

#include <gtest/gtest.h>

namespace {

using lumisect::CellEditor;
using lumisect::CommitOutcome;
using lumisect::DimensionFormat;

TEST(CellEditors, OrderIsNotEditedAndTheComboReachesOverItsList) {
    EXPECT_EQ(lumisect::EditorForColumn(0), CellEditor::None);
    EXPECT_EQ(lumisect::EditorForColumn(1), CellEditor::Dimension);
    EXPECT_EQ(lumisect::EditorForColumn(2), CellEditor::Dimension);
    EXPECT_EQ(lumisect::EditorForColumn(3), CellEditor::Rotation);
    EXPECT_EQ(lumisect::EditorForColumn(4), CellEditor::None);
    EXPECT_EQ(lumisect::EditorForColumn(-1), CellEditor::None);

    const lumisect::RectEdges cell{99, 40, 160, 57};
    EXPECT_EQ(lumisect::CellEditorRect(CellEditor::Dimension, cell), cell);
    EXPECT_EQ(lumisect::CellEditorRect(CellEditor::Rotation, cell),
              (lumisect::RectEdges{99, 37, 160, 140}));
}

struct CommitCase {
    const char* oldCell;
    const char* typed;
    int nColumn;
    DimensionFormat format;
    CommitOutcome outcome;
    const char* text; // the new cell text (Accepted) or the message (Rejected)
};

class DimensionCommitTest : public testing::TestWithParam<CommitCase> {};

TEST_P(DimensionCommitTest, DecidesTheCell) {
    const CommitCase& c = GetParam();
    // Main pane 100 wide and 50 high: the Width column checks against 100, the others 50.
    const lumisect::DimensionCommit commit =
        lumisect::CommitDimensionCell(c.oldCell, c.typed, c.nColumn, c.format, 100.f, 50.f);
    EXPECT_EQ(commit.outcome, c.outcome);
    switch (c.outcome) {
    case CommitOutcome::Accepted: EXPECT_EQ(commit.text, c.text); break;
    case CommitOutcome::Rejected: EXPECT_EQ(commit.message, c.text); break;
    case CommitOutcome::Unchanged: EXPECT_TRUE(commit.text.empty()); break;
    }
}

constexpr const char* kWidthMessage = "The width must be between 0 and the main pane width";
constexpr const char* kHeightMessage = "The height must be between 0 and the main pane height";
constexpr auto D = DimensionFormat::Decimal;
constexpr auto F = DimensionFormat::Fractional;

INSTANTIATE_TEST_SUITE_P(
    Cases, DimensionCommitTest,
    testing::Values(
        // The typed decimal text stays as typed, trimmed of blanks.
        CommitCase{"10", "12.50", 1, D, CommitOutcome::Accepted, "12.50"},
        CommitCase{"10", " 12.5 ", 2, D, CommitOutcome::Accepted, "12.5"},
        // Text the number does not use would show a value the cell does not read as.
        CommitCase{"10", "5 1/2", 1, D, CommitOutcome::Accepted, "5"},
        CommitCase{"10", "7mm", 2, D, CommitOutcome::Accepted, "7"},
        // The same value in other words changes nothing and goes through no check.
        CommitCase{"12.5", "12.50", 1, D, CommitOutcome::Unchanged, ""},
        CommitCase{"500", "500", 1, D, CommitOutcome::Unchanged, ""},
        // Values are compared as the floats the cells hold.
        CommitCase{"0.1", "0.1000000001", 1, D, CommitOutcome::Unchanged, ""},
        // Limits: the main pane's side is allowed, anything above it and 0 or less is not.
        CommitCase{"10", "100", 1, D, CommitOutcome::Accepted, "100"},
        CommitCase{"10", "100.01", 1, D, CommitOutcome::Rejected, kWidthMessage},
        CommitCase{"10", "0", 1, D, CommitOutcome::Rejected, kWidthMessage},
        CommitCase{"10", "-3", 1, D, CommitOutcome::Rejected, kWidthMessage},
        CommitCase{"10", "", 1, D, CommitOutcome::Rejected, kWidthMessage},
        CommitCase{"10", "nan", 1, D, CommitOutcome::Rejected, kWidthMessage},
        // Height and any column but Width check against the main pane's height.
        CommitCase{"10", "60", 2, D, CommitOutcome::Rejected, kHeightMessage},
        CommitCase{"10", "50", 2, D, CommitOutcome::Accepted, "50"},
        // Fractional format: read as fractional inches, written in their form.
        CommitCase{"10\" 1/2", "12\" 1/4", 1, F, CommitOutcome::Accepted, "12\" 1/4"},
        CommitCase{"10\" 1/2", "12\"  2/8", 2, F, CommitOutcome::Accepted, "12\" 1/4"},
        CommitCase{"10\" 1/2", "10\" 2/4", 1, F, CommitOutcome::Unchanged, ""},
        // Without an inch sign a fractional reading gives 0.
        CommitCase{"10\" 1/2", "12.5", 1, F, CommitOutcome::Rejected, kWidthMessage},
        CommitCase{"10\"", "101\"", 1, F, CommitOutcome::Rejected, kWidthMessage}));

TEST(RotationCommit, YesOnlyForEntryZeroAndAChangeOnlyWhenTheTextDiffers) {
    EXPECT_EQ(lumisect::RotationSelectionOf("Yes"), 0);
    EXPECT_EQ(lumisect::RotationSelectionOf("No"), 1);
    EXPECT_EQ(lumisect::RotationSelectionOf("yes"), 1);

    struct Case {
        const char* oldCell;
        int nSelection;
        const char* text;
        bool changed;
    };
    for (const Case& c : {Case{"No", 0, "Yes", true}, Case{"No", 1, "No", false},
                          Case{"Yes", 0, "Yes", false}, Case{"Yes", 1, "No", true},
                          Case{"Yes", -1, "No", true}, Case{"No", -1, "No", false}}) {
        const lumisect::RotationCommit commit = lumisect::CommitRotationCell(c.oldCell, c.nSelection);
        EXPECT_EQ(commit.text, c.text) << c.oldCell << " " << c.nSelection;
        EXPECT_EQ(commit.changed, c.changed) << c.oldCell << " " << c.nSelection;
    }
}

} // namespace
