-- Brings a database made by an earlier installation up to the present schema. Every statement
-- may run again on a database that has it already; the same text serves SQLite and PostgreSQL.

-- The status lists read the orders of one status, or all but the closed ones.
CREATE INDEX IF NOT EXISTS rplreg_rpl_status ON rplreg (rpl_status);

-- Login names, customer codes and customer names are stored without trailing blanks, as the
-- program compares them; one stored with them by an earlier version could never be logged in
-- with or was kept beside its blank-less twin. A value whose trimmed form another row holds
-- already (in any letter case) stays as it is: which of the two goes is the administrator's call.
UPDATE userinfo SET name = RTRIM(name)
 WHERE name <> RTRIM(name)
   AND NOT EXISTS (SELECT 1 FROM userinfo AS other
                    WHERE other.name <> userinfo.name
                      AND LOWER(RTRIM(other.name)) = LOWER(RTRIM(userinfo.name)));
UPDATE customer SET cust_id = RTRIM(cust_id)
 WHERE cust_id <> RTRIM(cust_id)
   AND NOT EXISTS (SELECT 1 FROM customer AS other
                    WHERE other.cust_id <> customer.cust_id
                      AND LOWER(RTRIM(other.cust_id)) = LOWER(RTRIM(customer.cust_id)));
UPDATE customer SET cust_name = RTRIM(cust_name)
 WHERE cust_name <> RTRIM(cust_name)
   AND NOT EXISTS (SELECT 1 FROM customer AS other
                    WHERE other.cust_name <> customer.cust_name
                      AND LOWER(RTRIM(other.cust_name)) = LOWER(RTRIM(customer.cust_name)));
