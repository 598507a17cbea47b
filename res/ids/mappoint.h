// Resource ids of the mappoint feature.
#pragma once
