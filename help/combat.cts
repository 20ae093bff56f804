# A nested menu: the "Combat" entry of the top menu opens it, and space or
# h returns there.
C:1 0
H:Combat
H:
D:Attacking: striking with what you hold.
L:attack.ifo
D:Defending: shields, armour and standing your ground.
L:defend.ifo
D:Fleeing: when and how to get away.
L:flee.ifo
