// A deletion changes the data file in place: the file the user chose stays
// the same file (inode), with its mode, its other names and its extended
// attributes, whether it was reached through a symbolic link, has several
// hard links, or lies in a folder where no file may be created.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include "CommandsFixture.h"
#include "data/FileSystem.h"
#include "platform/SpeedButton.h"

namespace {

// The real file system, except that nothing may be created in `folder`, as
// in a folder without write permission (which does not stop root).
class ReadOnlyFolderFileSystem : public FileSystem {
public:
    explicit ReadOnlyFolderFileSystem(std::string folder) : folder_(std::move(folder) + "/") {}
    int Open(const char* path, int flags, mode_t mode) override {
        struct stat info {};
        if ((flags & O_CREAT) && InFolder(path) && ::stat(path, &info) != 0) return Refuse();
        return FileSystem::Open(path, flags, mode);
    }
    int Rename(const char* from, const char* to) override {
        if (InFolder(from) || InFolder(to)) return Refuse();
        return FileSystem::Rename(from, to);
    }
    int Unlink(const char* path) override {
        if (InFolder(path)) return Refuse();
        return FileSystem::Unlink(path);
    }
    int MakeFolder(const char* path, mode_t mode) override {
        if (InFolder(path)) return Refuse();
        return FileSystem::MakeFolder(path, mode);
    }
    int refused = 0;

private:
    bool InFolder(const char* path) const { return std::string(path).rfind(folder_, 0) == 0; }
    int Refuse() {
        ++refused;
        errno = EACCES;
        return -1;
    }
    std::string folder_;
};

class DataFileIdentityTest : public CommandsFixture {
protected:
    struct Shape {
        const char* what;
        // Makes the data file in `folder` (written with `records`) and
        // returns the name the user opens.
        std::function<QString(const QString& folder, const QByteArray& records)> make;
    };

    static QByteArray Concat(const std::vector<std::string>& names) {
        QByteArray bytes;
        for (const auto& r : Named(names)) bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
        return bytes;
    }
    static void Write(const QString& path, const QByteArray& bytes, mode_t mode) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(bytes);
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }
    static struct stat StatOf(const QString& path) {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        return info;
    }

    void Delete(const QString& opened, const std::string& victim) {
        form.reset();
        dialogs.Forget();
        form = std::make_unique<TForm1>(application);
        OpenDataFile(opened);
        Press(Control<TSpeedButton>(*form, "SpeedButton6"));
        Type(1, QString::fromStdString(victim));
        dialogs.messageBoxAnswers.push_back(IDYES);
        Commit();
        form.reset();  // the exit closes everything
    }
};

TEST_F(DataFileIdentityTest, ADeletionLeavesTheSameFileChangedWithItsModeLinksAndAttributes) {
    const std::vector<std::string> names = {"E0", "E1", "E2", "E3", "E4"};
    const Shape shapes[] = {
        {"through a symbolic link",
         [](const QString& folder, const QByteArray& records) {
             QDir(folder).mkdir("real");
             Write(folder + "/real/nomina.orv", records, 0600);
             EXPECT_EQ(::symlink("real/nomina.orv", QFile::encodeName(folder + "/enlace.orv").constData()), 0);
             return folder + "/enlace.orv";
         }},
        {"mode 0600",
         [](const QString& folder, const QByteArray& records) {
             Write(folder + "/nomina.orv", records, 0600);
             return folder + "/nomina.orv";
         }},
        {"two hard links",
         [](const QString& folder, const QByteArray& records) {
             Write(folder + "/nomina.orv", records, 0640);
             EXPECT_EQ(::link(QFile::encodeName(folder + "/nomina.orv").constData(),
                              QFile::encodeName(folder + "/copia.orv").constData()),
                       0);
             return folder + "/nomina.orv";
         }},
        {"with an extended attribute",
         [](const QString& folder, const QByteArray& records) {
             Write(folder + "/nomina.orv", records, 0644);
             const char value[] = "planilla";
             if (::setxattr(QFile::encodeName(folder + "/nomina.orv").constData(), "user.empleados", value,
                            sizeof value, 0) != 0)
                 return QString();  // the file system keeps no extended attributes
             return folder + "/nomina.orv";
         }},
    };

    for (const auto& [victimIndex, where] : {std::pair{0, "first"}, {2, "middle"}, {4, "last"}}) {
        std::vector<std::string> remaining = names;
        remaining.erase(remaining.begin() + victimIndex);
        for (const Shape& shape : shapes) {
            const std::string what = std::string(shape.what) + ", the " + where + " record";
            const QString folder = HomePath() + "/caso";
            QDir(folder).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString opened = shape.make(folder, Concat(names));
            if (opened.isEmpty()) {
                std::cout << "identity: " << what << ": skipped, no extended attributes here" << std::endl;
                continue;
            }
            const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
            const struct stat was = StatOf(opened);

            Delete(opened, names[victimIndex]);

            EXPECT_TRUE(ErrorBoxes().empty()) << what << ": " << ErrorBoxes().front().toStdString();
            const struct stat is = StatOf(opened);
            EXPECT_EQ(is.st_ino, was.st_ino) << what << ": another file";
            EXPECT_EQ(is.st_dev, was.st_dev) << what;
            EXPECT_EQ(is.st_mode, was.st_mode) << what;
            EXPECT_EQ(is.st_uid, was.st_uid) << what;
            EXPECT_EQ(is.st_gid, was.st_gid) << what;
            EXPECT_EQ(is.st_nlink, was.st_nlink) << what;
            EXPECT_EQ(Bytes(opened), Concat(remaining)) << what;
            // Nothing is left beside it, and every name shows the change.
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before) << what;
            if (std::string(shape.what) == "through a symbolic link") {
                struct stat link {};
                ASSERT_EQ(::lstat(QFile::encodeName(opened).constData(), &link), 0);
                EXPECT_TRUE(S_ISLNK(link.st_mode)) << what << ": the link was replaced";
            }
            if (std::string(shape.what) == "two hard links")
                EXPECT_EQ(Bytes(folder + "/copia.orv"), Concat(remaining)) << what;
            if (std::string(shape.what) == "with an extended attribute") {
                char value[32] = {};
                EXPECT_EQ(::getxattr(QFile::encodeName(opened).constData(), "user.empleados", value, sizeof value), 9)
                    << what;
                EXPECT_STREQ(value, "planilla") << what;
            }
        }
    }
}

// In a folder where no file may be created, every record can be deleted.
// The refusal is simulated through the file-system seam, since root may
// write anywhere; where the tests run as another user, the folder's mode
// 0555 refuses it for real as well.
TEST_F(DataFileIdentityTest, AnyRecordCanBeDeletedInAFolderWhereNoFileMayBeCreated) {
    const std::vector<std::string> names = {"E0", "E1", "E2", "E3", "E4"};
    for (const auto& [victimIndex, where] : {std::pair{0, "first"}, {2, "middle"}, {4, "last"}}) {
        const std::string what = std::string("the ") + where + " record";
        std::vector<std::string> remaining = names;
        remaining.erase(remaining.begin() + victimIndex);
        const QString folder = HomePath() + "/solo-lectura";
        if (QDir(folder).exists()) ::chmod(QFile::encodeName(folder).constData(), 0755);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + "/nomina.orv";
        Write(path, Concat(names), 0600);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        const struct stat was = StatOf(path);
        const bool reallyRefused = ::access(QFile::encodeName(folder).constData(), W_OK) != 0;

        ReadOnlyFolderFileSystem fs(QFile::encodeName(folder).toStdString());
        {
            ScopedFileSystem scope(fs);
            Delete(path, names[victimIndex]);
        }
        EXPECT_TRUE(ErrorBoxes().empty()) << what << ": " << ErrorBoxes().front().toStdString();
        // One refusal at most: the journal is tried beside the data file
        // first, and then goes to the account's state folder.
        EXPECT_EQ(fs.refused, victimIndex == 4 ? 0 : 1)
            << what << ": the deletion tried to create or remove a file there";
        EXPECT_EQ(StatOf(path).st_ino, was.st_ino) << what;
        EXPECT_EQ(StatOf(path).st_mode, was.st_mode) << what;
        EXPECT_EQ(Bytes(path), Concat(remaining)) << what;
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"nomina.orv"}) << what;
        if (!reallyRefused)
            std::cout << "identity: " << what << ": the folder's mode does not stop this user (root)" << std::endl;
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
}

}  // namespace
