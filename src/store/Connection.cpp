#include "store/Connection.h"

Database& Connection() {
    return OpenStore().ThisThreadsConnection();
}
