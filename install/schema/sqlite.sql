-- Tables of the after-sales desk, for the embedded SQLite database.
-- Text widths are the GBK byte widths of the fields; SQLite does not enforce them, the
-- program's input limits do. Login names compare without regard to ASCII letter case.

CREATE TABLE userinfo (
    name     VARCHAR(20) NOT NULL COLLATE NOCASE PRIMARY KEY,
    pswd     VARCHAR(255),
    rmk      VARCHAR(20),
    cname    VARCHAR(40) NOT NULL,
    tele     VARCHAR(15),
    fax      VARCHAR(15),
    company  VARCHAR(40),
    dept     VARCHAR(20),
    mbill    VARCHAR(1) CHECK (mbill IN ('Y', 'N')),
    qbill    VARCHAR(1) CHECK (qbill IN ('Y', 'N')),
    CHECK (name <> '')
);

CREATE TABLE customer (
    cust_id      VARCHAR(5)  NOT NULL PRIMARY KEY,
    cust_name    VARCHAR(30) NOT NULL UNIQUE,
    cust_area    VARCHAR(16),
    cust_addr    VARCHAR(30),
    cust_post    VARCHAR(6),
    cust_tele    VARCHAR(18),
    cust_fax     VARCHAR(18),
    cust_lman    VARCHAR(20),
    cust_email   VARCHAR(20),
    cust_master  VARCHAR(10),
    cust_class   VARCHAR(8),
    cust_rmk     VARCHAR(30)
);

CREATE TABLE rplreg (
    rpl_id       VARCHAR(8)  NOT NULL PRIMARY KEY,
    rpl_name     VARCHAR(20),
    rpl_specs    VARCHAR(30),
    rpl_prdid    VARCHAR(30),
    rpl_way      VARCHAR(8),
    rpl_ldate    DATE,
    rpl_sdate    DATE,
    rpl_rdate    DATE,
    rpl_status   VARCHAR(8),
    rpl_result   VARCHAR(8),
    rpl_descrip  VARCHAR(30),
    rpl_rmk      VARCHAR(30),
    cust_name    VARCHAR(30),
    cust_addr    VARCHAR(30),
    cust_tele    VARCHAR(18),
    cust_fax     VARCHAR(18),
    cust_lman    VARCHAR(20),
    cust_tman    VARCHAR(20)
);

-- The status lists read the orders of one status, or all but the closed ones.
CREATE INDEX IF NOT EXISTS rplreg_rpl_status ON rplreg (rpl_status);

CREATE TABLE sendw (
    sd_id      VARCHAR(5)  NOT NULL PRIMARY KEY,
    sd_name    VARCHAR(30),
    sd_addr    VARCHAR(30),
    sd_tele    VARCHAR(18),
    sd_lman    VARCHAR(20),
    sd_rmk     VARCHAR(30),
    sd_date    DATE,
    sd_hand    VARCHAR(10),
    sd_carry   VARCHAR(30),
    sd_pmark   VARCHAR(2),
    sd_status  VARCHAR(8)
);

CREATE TABLE sendw_detail (
    sd_id      VARCHAR(5) NOT NULL,
    sdd_order  INTEGER    NOT NULL,
    sdd_rmk    VARCHAR(30),
    rpl_id     VARCHAR(8) NOT NULL,
    PRIMARY KEY (sd_id, sdd_order)
);

CREATE TABLE system_status (
    id          INTEGER NOT NULL PRIMARY KEY,
    label_addr  VARCHAR(30),
    label_tele  VARCHAR(20)
);

INSERT INTO system_status (id, label_addr, label_tele) VALUES (1, NULL, NULL);
