// Resource ids of the commands feature.
#pragma once
