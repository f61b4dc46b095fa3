#pragma once
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

// A fresh directory per test for database files; removed with the test.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString dir() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
