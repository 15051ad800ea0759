#pragma once

#include <QFile>
#include <QString>
#include <cstring>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Makes file permission bits apply to this thread while it lives, also when the tests run as
// root (as in CI containers), by dropping the capabilities that bypass them from the effective set.
// They stay permitted, so the destructor can take them back.
class PermissionChecksOn {
public:
    PermissionChecksOn() {
        if (::geteuid() != 0)
            return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
        if (::syscall(SYS_capget, &header, data) != 0)
            return;
        std::memcpy(m_saved, data, sizeof data);
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            data[cap / 32].effective &= ~(1u << (cap % 32));
        m_dropped = ::syscall(SYS_capset, &header, data) == 0;
    }
    ~PermissionChecksOn() {
        if (!m_dropped)
            return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        ::syscall(SYS_capset, &header, m_saved);
    }
    PermissionChecksOn(const PermissionChecksOn&) = delete;
    PermissionChecksOn& operator=(const PermissionChecksOn&) = delete;

    // False when this thread can still create files in the folder, so a test can skip.
    static bool folderIsReadOnly(const QString& folder) {
        QFile probe(folder + QStringLiteral("/.write-probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    }

private:
    __user_cap_data_struct m_saved[_LINUX_CAPABILITY_U32S_3]{};
    bool m_dropped = false;
};
