// Tracked time split into categories: the part of the activity summary that the
// Dashboard and the Analytics page both read.
import { positiveNumber as seconds, type Fields } from './request/fields';

export interface ActivitySplit {
  totalSeconds: number;
  productiveSeconds: number;
  neutralSeconds: number;
  unproductiveSeconds: number;
  unknownSeconds: number;
}

export function readActivitySplit(body: Fields): ActivitySplit {
  return {
    totalSeconds: seconds(body.totalSeconds),
    productiveSeconds: seconds(body.productiveSeconds),
    neutralSeconds: seconds(body.neutralSeconds),
    unproductiveSeconds: seconds(body.unproductiveSeconds),
    unknownSeconds: seconds(body.unknownSeconds),
  };
}
