// Sending a file to an FTP server, as the internet session's FTP connection does: a login with a
// user name and password, active mode, binary transfer. Only the ftp scheme is spoken, the server
// is a host name or address (with no user, path or port part of its own), and the remote path is
// sent escaped, so no setting or file name can point the transfer elsewhere. Blocking; any thread.
#pragma once

#include <string>

#include "platform/SecretText.h"

namespace platform {

struct FtpUpload {
    std::string server; // host name or address
    int port = 21;
    std::string remotePath; // below the login folder (GBK; sent as UTF-8)
    std::string localFile;  // system path
    std::string user;
    SecretText password;  // wiped wherever it goes out of use
    bool passive = false; // active mode unless set
    long connectTimeoutS = 30;
    long transferTimeoutS = 300;
};

// True when the server took the whole file; false, with *error set (never the password), when the
// file cannot be read, the server is not a plain host, or the login or transfer failed.
[[nodiscard]] bool FtpPutFile(const FtpUpload& upload, std::string* error);

} // namespace platform
