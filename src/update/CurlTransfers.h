// The network of the update check through libcurl: FTP (over TLS when the server offers it) and HTTP, each
// request on a thread of its own so that the windows and the link tick never wait for the network.
#pragma once

#include "update/NetworkTransfer.h"

class CurlTransfers : public NetworkTransfers
{
public:
    CurlTransfers();
    ~CurlTransfers() override;
    std::unique_ptr<TransferJob> start(const TransferRequest &request) override;
};
