// The entry: imports in this order.
import { late } from './late.js';
import { EARLY, early } from '../ordered/early.js';

late(early(EARLY));
