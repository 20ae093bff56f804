C:0 0
D:An entry with a link.
L:first
D:An entry the file cuts off.
