#include <cstdio>

int main()
{
    std::printf(" LUNAR DISTANCE\n");
    return 0;
}
